-- The file is UTF-8; the database stores LATIN1.
SET client_encoding = 'UTF8';

-- The IBGE municipalities of Roraima and Amapá (the state comes from the code).
INSERT INTO ZV_IBG (CODIBG, NOMMUN, SIGEST) VALUES
    (1400027, 'Amajari', 'RR'),
    (1400050, 'Alto Alegre', 'RR'),
    (1400100, 'Boa Vista', 'RR'),
    (1400159, 'Bonfim', 'RR'),
    (1400175, 'Cantá', 'RR'),
    (1400209, 'Caracaraí', 'RR'),
    (1400233, 'Caroebe', 'RR'),
    (1400282, 'Iracema', 'RR'),
    (1400308, 'Mucajaí', 'RR'),
    (1400407, 'Normandia', 'RR'),
    (1400456, 'Pacaraima', 'RR'),
    (1400472, 'Rorainópolis', 'RR'),
    (1400506, 'São João da Baliza', 'RR'),
    (1400605, 'São Luiz', 'RR'),
    (1400704, 'Uiramutã', 'RR'),
    (1600055, 'Serra do Navio', 'AP'),
    (1600105, 'Amapá', 'AP'),
    (1600154, 'Pedra Branca do Amapari', 'AP'),
    (1600204, 'Calçoene', 'AP'),
    (1600212, 'Cutias', 'AP'),
    (1600238, 'Ferreira Gomes', 'AP'),
    (1600253, 'Itaubal', 'AP'),
    (1600279, 'Laranjal do Jari', 'AP'),
    (1600303, 'Macapá', 'AP'),
    (1600402, 'Mazagão', 'AP'),
    (1600501, 'Oiapoque', 'AP'),
    (1600535, 'Porto Grande', 'AP'),
    (1600550, 'Pracuúba', 'AP'),
    (1600600, 'Santana', 'AP'),
    (1600709, 'Tartarugalzinho', 'AP'),
    (1600808, 'Vitória do Jari', 'AP')
ON CONFLICT (CODIBG) DO NOTHING;

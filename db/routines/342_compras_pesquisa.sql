-- The texts below are UTF-8.
SET client_encoding = 'UTF8';

-- RTF2TXT(text): the plain text of a rich-text (RTF) note, as the order notes are stored.
-- A text that is not RTF comes back as it is, NULL as NULL. Groups that hold no text (font
-- and colour tables, styles, document information, pictures and the "\*" destinations) are
-- dropped; \par and \line end a line, \tab is a tab; \'hh and \uN give their characters
-- (the fallback character after \uN is skipped);
-- every other control word and the braces go; the escaped \\ \{ \} stay as characters.
CREATE OR REPLACE FUNCTION RTF2TXT(pTexto TEXT) RETURNS TEXT AS $$
DECLARE
    t TEXT := pTexto;
    m TEXT[];
    n INTEGER;
    grupo CONSTANT TEXT :=
        '\{\\(\*|fonttbl|colortbl|stylesheet|info|pict|listtable|listoverridetable|rsidtbl|generator)'
        || '([^{}]|\{([^{}]|\{[^{}]*\})*\})*\}';
BEGIN
    IF t IS NULL OR left(ltrim(t), 5) <> '{\rtf' THEN
        RETURN t;
    END IF;
    -- Escaped characters out of the way first ("\\par" is a backslash and text). Line breaks
    -- of the RTF source are not text, but one ends the control word before it ("\par" CR LF
    -- "Text" is a paragraph mark, then the text).
    t := replace(t, '\\', chr(1));
    t := replace(t, '\{', chr(2));
    t := replace(t, '\}', chr(3));
    t := regexp_replace(t, '(\\[a-zA-Z]+-?[0-9]*)\r?\n', '\1 ', 'g');
    t := replace(replace(t, chr(13), ''), chr(10), '');
    t := regexp_replace(t, grupo, '', 'g');
    t := regexp_replace(t, '\\pard(?![a-zA-Z])-?[0-9]* ?', '', 'g');
    t := regexp_replace(t, '(\\par|\\line)(?![a-zA-Z]) ?', chr(10), 'g');
    t := regexp_replace(t, '\\tab(?![a-zA-Z]) ?', chr(9), 'g');
    LOOP
        m := regexp_match(t, '\\''([0-9a-fA-F]{2})');
        EXIT WHEN m IS NULL;
        t := replace(t, '\''' || m[1], chr(('x' || m[1])::bit(8)::integer));
    END LOOP;
    LOOP
        m := regexp_match(t, '\\u(-?[0-9]+)');
        EXIT WHEN m IS NULL;
        n := m[1]::integer;
        IF n < 0 THEN
            n := n + 65536;
        END IF;
        -- The character after \uN (and its delimiting blank) is the fallback for older readers.
        t := regexp_replace(t, '\\u-?[0-9]+ ?[^\\{}]?', CASE WHEN n > 0 THEN chr(n) ELSE '' END);
    END LOOP;
    t := replace(t, '\~', ' ');
    t := regexp_replace(t, '\\[a-zA-Z]+-?[0-9]* ?', '', 'g');
    t := regexp_replace(t, '\\[^a-zA-Z0-9]', '', 'g');
    t := replace(replace(t, '{', ''), '}', '');
    t := replace(replace(replace(t, chr(1), '\'), chr(2), '{'), chr(3), '}');
    RETURN rtrim(t, chr(10) || chr(9) || ' ');
END
$$ LANGUAGE plpgsql IMMUTABLE;

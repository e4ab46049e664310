#pragma once
// The municipal taxes of a service.
class TImpostosMunicipais {
public:
    double AliquotaISS = 0;
};

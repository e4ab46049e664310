#pragma once
// The import taxes of a product: the import-duty rate.
class TImpostosImportacao {
public:
    double AliquotaII = 0;
};

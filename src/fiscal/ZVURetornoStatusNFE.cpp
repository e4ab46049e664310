/*
 * Reads the numeric result code that opens an answer's motive.
 */
#include "ZVURetornoStatusNFE.h"

int TRetornoStatusNFE::CodigoMotivo() const
{
    bool ok = false;
    const int codigo = Motivo.left(3).toInt(&ok);
    return ok ? codigo : 0;
}

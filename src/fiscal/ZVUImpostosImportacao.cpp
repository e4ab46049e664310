#include "ZVUImpostosImportacao.h"

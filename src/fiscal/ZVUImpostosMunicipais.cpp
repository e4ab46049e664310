#include "ZVUImpostosMunicipais.h"

#include "ZVUImpostosFederais.h"

#include "Tessaly/App/RootSection.h"

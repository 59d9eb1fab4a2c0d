// Placeholder until the commands land.
#include "app/Uglob.h"

#include "calclink/calc_progress.h"

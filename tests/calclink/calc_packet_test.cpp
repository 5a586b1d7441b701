#include "tests/calclink/sim_calculator.h"

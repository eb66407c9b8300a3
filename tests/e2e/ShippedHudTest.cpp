#include "tests/e2e/ShippedGame.h"

// A header of the lower folder that reaches up.
#pragma once

#include <vector>
#include "low/own.h"
#include "high/above.h"

#include "instruments/core/IMeas.h"

/*
 * Takes angles from atan2, so (0, 0) gives phase 0 where Arg gives pi/2.
 */
#include "model/data/Complex.h"

#include <cmath>

double CComplex::Magnitude() const {
    return std::sqrt(re * re + im * im);
}

double CComplex::Phase() const {
    return std::atan2(im, re);
}

double CComplex::PhaseMinusPi() const {
    return std::atan2(im, re) - kPi;
}

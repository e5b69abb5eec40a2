#pragma once
// The last word on a fitted material: a fit is a result only where its S-parameters reproduce
// the measured ones as closely as the measurement's noise and the fit's own resolution allow.

#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// Marks kUnsolvedPoint (both arrays) at every usable point where the fitted material lies off
// a material that meets the measurement there: the residuals of S21 (and, with withReflection,
// of S11), inverted through the slab's derivatives in eps (and mu, both S-parameters together,
// so that an eps error a mu error cancels in S21 still shows), stand for a change of eps or mu
// larger than both
//   - 1e-4, the fits' finest step, and
//   - the change that four times the measurement's noise stands for, the noise taken from the
//     second differences of the residual along the sweep (median based, so that a few glitches
//     do not raise it);
// and every usable point when more than a tenth of them miss: a smooth curve that matches the
// data only here and there can meet them on another branch at the points it matches.
// material holds (e', e'') and (u', u'') with losses positive; s11Fit and s21Fit are the fitted
// S-parameters. Points already marked are left alone. Returns the number of points it marked.
int MarkPoorFit(Material& material, const CData& s11Fit, const CData& s21Fit, const CData& s11,
                const CData& s21, const SlabGeometry& geometry, bool withReflection);

} // namespace velloran::engine

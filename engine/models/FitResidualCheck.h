#pragma once
// The last word on a fitted material: a fit is a result only where its S-parameters reproduce
// the measured ones as closely as the measurement's noise and the fit's own resolution allow.

#include "engine/models/SlabGeometry.h"

namespace velloran::engine {

// Marks kUnsolvedPoint (both arrays) at every usable point whose fitted S21 (and, with
// withReflection, S11) misses the measured one by more than the larger of
//   - four times the measurement's noise, taken from the second differences of the residual
//     along the sweep (median based, so that a few glitches do not raise it), and
//   - the change of the slab's S-parameter that a change of 1e-3 in eps (and in mu, with
//     withReflection) makes at that point, the finest the fit tells apart;
// and every usable point when more than a tenth of them miss: a smooth curve that matches the
// data only here and there can meet them on another branch at the points it matches.
// material holds (e', e'') and (u', u'') with losses positive; s11Fit and s21Fit are the fitted
// S-parameters. Points already marked are left alone. Returns the number of points it marked.
int MarkPoorFit(Material& material, const CData& s11Fit, const CData& s21Fit, const CData& s11,
                const CData& s21, const SlabGeometry& geometry, bool withReflection);

} // namespace velloran::engine

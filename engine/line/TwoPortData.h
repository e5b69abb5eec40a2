#pragma once
// The four S-parameters of one two-port measurement, one point per sweep frequency.

#include "model/data/Data.h"

#include <array>

struct TwoPortData {
    CData s11;
    CData s21;
    CData s12;
    CData s22;

    // In the order S11, S21, S12, S22.
    std::array<CData*, 4> All() { return {&s11, &s21, &s12, &s22}; }
    std::array<const CData*, 4> All() const { return {&s11, &s21, &s12, &s22}; }
    void RemoveAll() {
        for (CData* a : All()) {
            a->RemoveAll();
        }
    }
};

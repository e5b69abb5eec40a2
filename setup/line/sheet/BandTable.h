#pragma once
// The built-in table of two coaxial line sizes and 29 rectangular waveguide bands with their
// nominal dimensions and operating ranges. Frequencies in Hz, dimensions in metres.

#include <string>
#include <vector>

inline constexpr double kSpeedOfLight = 299792458.0; // m/s

class BandEntry {
public:
    BandEntry() = default;
    BandEntry(std::string name, std::string type, double lower, double upper, double inner,
              double outer, double height, double width);

    double GetLowerFrequency() const { return lower_; }
    double GetUpperFrequency() const { return upper_; }
    double GetInnerDiameter() const { return inner_; }
    double GetOuterDiameter() const { return outer_; }
    double GetHeight() const { return height_; } // narrow side of the guide
    double GetWidth() const { return width_; }   // broad side of the guide
    std::string GetName() const { return name_; }
    std::string GetType() const { return type_; } // "Coax" or "W/G"
    bool IsWaveguide() const { return type_.find("W/G") != std::string::npos; }
    // c / (2 width), 0 without a width.
    double GetCutoffFrequency() const;

private:
    double lower_ = 0.0;
    double upper_ = 0.0;
    double inner_ = 0.0;
    double outer_ = 0.0;
    double height_ = 0.0;
    double width_ = 0.0;
    std::string name_;
    std::string type_;
};

// Fills the table (idempotent; every reader below fills it on first use as well).
void InitBandTable();
int GetBandCount();
// A negative index gives the first row, an index beyond the last row the last row.
BandEntry GetBandEntry(int index);

// The band page's row texts: the name (" Band" appended to a band letter), the type, and
// "%.2f - %.2f" of the range in GHz.
std::string BandListName(const BandEntry& row);
std::string BandListRange(const BandEntry& row);

// The waveguide chooser: its rows are the "W/G" rows in table order.
int GetWaveguideCount();
// The "W/G" row at a position among the waveguide rows; false when there is none.
bool GetWaveguideBand(int position, BandEntry& row);
// The chooser's texts of one row: the name, width in mm, cutoff in GHz and the range in GHz
// ("%.3f", "%.3f", "%.3f - %.3f").
std::vector<std::string> WaveguideListTexts(const BandEntry& row);

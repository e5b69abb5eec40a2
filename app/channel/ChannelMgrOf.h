#pragma once

#include "app/channel/ChannelTraits.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"

#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// The document's channels: channel i + 1 lives in slot i. Slots keep their positions, so
// channel numbers are stable; removing a channel empties its slot. The manager owns its
// channels, keeps which one is active, and lends the document's instrument interface to the
// active channel only. One template serves every method's channel type through
// ChannelTraits. UI thread only; the single iteration cursor makes walks non-reentrant.
template <class Channel, class Traits = ChannelTraits<Channel>> class CChannelMgrOf {
public:
    using Document = typename Traits::Document;
    using Instrument = typename Traits::Instrument;

    explicit CChannelMgrOf(Document* owner) : document(owner) {}
    CChannelMgrOf(const CChannelMgrOf&) = delete;
    CChannelMgrOf& operator=(const CChannelMgrOf&) = delete;
    virtual ~CChannelMgrOf() { DeleteAll(); }

    // A new default channel in the first empty slot (or appended); its number.
    int AddChannel() {
        std::unique_ptr<Channel> line = Traits::Create();
        Traits::SetDocument(*line, document);
        const int slot = FirstEmptySlot();
        Channel& placed = Place(slot, std::move(line));
        Traits::BuildFrequencyList(placed);
        return Traits::GetChannelNumber(placed);
    }

    // A new channel with the settings of channel number; -1 when it names no channel. The
    // copy never keeps the source's instrument pointer: only the active channel holds one.
    int CopyChannel(int number) {
        const Channel* source = GetChannel(number);
        if (source == nullptr)
            return -1;
        const int added = AddChannel();
        Channel& copy = *GetChannel(added);
        Traits::CopySettingsFrom(copy, *source);
        Traits::ForgetInstrument(copy);
        return added;
    }

    // Takes the channel out of its slot and hands it to the caller; null when the number is
    // out of range, the slot is empty, or it is the only channel. Taking the active channel
    // first makes its neighbour active (the next channel, else the previous one), so the
    // document never loses its active channel and the instrument never stays lent to a
    // channel outside the manager.
    std::unique_ptr<Channel> RemoveChannel(int number) {
        if (number < 1 || number > slotCount || GetChannelCount() <= 1)
            return nullptr;
        auto it = lines.find(number - 1);
        if (it == lines.end())
            return nullptr;
        if (it->first == activeIndex)
            SetActiveChannel(NeighbourOf(it->first) + 1);
        std::unique_ptr<Channel> taken = std::move(it->second);
        lines.erase(it);
        return taken;
    }

    // Puts a channel back under number: 1 when the slot was empty, 0 when it is occupied
    // (line stays with the caller). A number outside the slots is an invalid argument.
    int InsertChannel(int number, std::unique_ptr<Channel>& line) {
        if (number < 1 || number > slotCount)
            throw std::invalid_argument("channel number outside the channel slots");
        if (line == nullptr || lines.count(number - 1) != 0)
            return 0;
        Place(number - 1, std::move(line));
        return 1;
    }

    Channel* GetChannel(int number) const {
        if (number < 1 || number > slotCount)
            return nullptr;
        auto it = lines.find(number - 1);
        return it == lines.end() ? nullptr : it->second.get();
    }

    int GetActiveChannelNumber() const {
        return lines.count(activeIndex) != 0 ? activeIndex + 1 : -1;
    }

    Channel* GetActiveChannel() const {
        const int number = GetActiveChannelNumber();
        return number < 1 ? nullptr : GetChannel(number);
    }

    // Makes channel number active and moves the instrument interface to it: the old active
    // channel reads back the analyzer's calibration and forgets the interface, the new one
    // initialises the module and sets the analyzer up, knowing which channel had it before.
    // False when the number names no channel; the active channel again changes nothing.
    bool SetActiveChannel(int number) {
        Channel* next = GetChannel(number);
        if (next == nullptr)
            return false;
        if (number - 1 == activeIndex)
            return true;
        Instrument* instrument = nullptr;
        Channel* previous = GetActiveChannel();
        if (previous != nullptr) {
            instrument = Traits::GetInstrument(*previous);
            Traits::DetachInstrument(*previous);
        }
        Traits::SetInstrument(*next, instrument);
        Traits::ActivateInstrument(*next, previous);
        activeIndex = number - 1;
        if (activeChanged)
            activeChanged(number);
        return true;
    }

public:
    // Called after every change of the active channel with its number; the main window uses
    // it to refresh its status-bar panes.
    void SetActiveChangedHandler(std::function<void(int)> handler) {
        activeChanged = std::move(handler);
    }

    void ResetIterator() { cursor = -1; }

    // Advances the cursor to the next filled slot; false at the end (the cursor then rests
    // on the last slot).
    bool MoveNext() {
        auto it = lines.upper_bound(cursor);
        if (it == lines.end()) {
            if (cursor < slotCount - 1)
                cursor = slotCount - 1;
            return false;
        }
        cursor = it->first;
        return true;
    }

    int GetCurrentNumber() const { return cursor + 1; }

    void SetTriggerScope(int scope) { triggerScope = scope; }
    int GetTriggerScope() const { return triggerScope; }

    // Applies an explicit frequency list (Hz) to a channel, as a data or Touchstone file
    // brings it. The sweep counts as logarithmic when the first and last steps differ by at
    // least 1 Hz. An empty list is an invalid argument.
    void SetChannelFrequencies(Channel& line, const std::vector<double>& frequencies) {
        const std::size_t n = frequencies.size();
        if (n == 0)
            throw std::invalid_argument("empty frequency list");
        int sweepType = 0;
        if (n >= 3) {
            const double first = frequencies[1] - frequencies[0];
            const double last = frequencies[n - 1] - frequencies[n - 2];
            if (std::fabs(first - last) >= 1.0)
                sweepType = 1;
        }
        Traits::SetFrequencies(line, frequencies, sweepType);
    }

    int GetChannelCount() const { return static_cast<int>(lines.size()); }
    int GetSlotCount() const { return slotCount; }

    void DeleteAll() {
        while (!lines.empty())
            lines.erase(lines.begin());
        slotCount = 0;
        activeIndex = -1;
    }

    // A new setup: one default channel, channel 1, active.
    void Reset() {
        DeleteAll();
        AddChannel();
        SetActiveChannel(1);
    }

    // Takes every channel, the slots and the active slot of other (channels read on the
    // side, hosted by the same document), which is left empty. No instrument is handed over.
    void TakeChannelsFrom(CChannelMgrOf& other) {
        DeleteAll();
        lines = std::move(other.lines);
        slotCount = other.slotCount;
        activeIndex = other.activeIndex;
        reserved = other.reserved;
        other.lines.clear();
        other.DeleteAll();
    }

    // The manager's record of the setup file. Loading makes the channels anew but does not
    // activate one (no instrument hand-over); the document does that afterwards.
    void Serialize(CArchive& ar) {
        if (ar.IsStoring())
            Store(ar);
        else
            Load(ar);
    }

private:
    static constexpr std::int32_t kSchema = 1;

    int FirstEmptySlot() const {
        int slot = 0;
        for (const auto& entry : lines) {
            if (entry.first != slot)
                break;
            ++slot;
        }
        return slot;
    }

    Channel& Place(int slot, std::unique_ptr<Channel> line) {
        if (slot >= slotCount) {
            if (slotCount == INT_MAX)
                throw std::length_error("no channel number left");
            slotCount = slot + 1;
        }
        Channel& placed = *line;
        Traits::SetChannelNumber(placed, slot + 1);
        lines[slot] = std::move(line);
        return placed;
    }

    int NeighbourOf(int slot) const {
        auto it = lines.upper_bound(slot);
        if (it != lines.end())
            return it->first;
        it = lines.find(slot);
        return it == lines.begin() ? -1 : std::prev(it)->first;
    }

    void Store(CArchive& ar) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(slotCount);
        ar.WriteInt32(GetChannelCount());
        for (auto& [slot, line] : lines) {
            ar.WriteInt32(slot);
            Traits::Serialize(*line, ar);
        }
        ar.WriteInt32(activeIndex);
        ar.WriteInt32(reserved);
    }

    // The new channels replace the old ones only once the whole record was read: a record
    // that fails leaves the manager, its active channel and the lent instrument as they were.
    void Load(CArchive& ar) {
        ar.ReadSchema({kSchema});
        const std::int32_t slotTotal = ar.ReadInt32();
        if (slotTotal < 0)
            throw CArchiveException(CArchiveException::badCount);
        const std::int32_t count = ar.ReadInt32();
        // A document always has a channel; a record without one cannot be ours.
        if (count < 1 || count > slotTotal)
            throw CArchiveException(CArchiveException::badCount);
        std::map<int, std::unique_ptr<Channel>> loaded;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t slot = ar.ReadInt32();
            if (slot < 0 || slot >= slotTotal || loaded.count(slot) != 0)
                throw std::invalid_argument("channel slot outside the channel slots");
            std::unique_ptr<Channel> line = Traits::Create();
            Traits::SetDocument(*line, document);
            Traits::SetChannelNumber(*line, slot + 1);
            Traits::Serialize(*line, ar);
            // The record carries a number of its own; the slot decides.
            Traits::SetChannelNumber(*line, slot + 1);
            loaded[slot] = std::move(line);
        }
        const std::int32_t active = ar.ReadInt32();
        const std::int32_t stored = ar.ReadInt32();

        DeleteAll();
        lines = std::move(loaded);
        slotCount = slotTotal;
        reserved = stored;
        // A file naming an empty slot as active would leave the document without an active
        // channel; the first channel takes its place.
        activeIndex = lines.count(active) != 0 ? active : lines.begin()->first;
    }

    std::map<int, std::unique_ptr<Channel>> lines; // filled slots only
    int slotCount = 0;                             // slots, empty ones included
    int activeIndex = -1;
    int reserved = -1;
    Document* document;
    int triggerScope = 0;
    int cursor = -1;
    std::function<void(int)> activeChanged;
};

// Device changes: the listener's rebuilds, also while an operation runs, and its end.
#include "tests/usbcal/UsbcalPeer.h"

#include <thread>

using namespace usbcaltest;

namespace {

Identity named(const std::string& serial, Identity id = levelTwo()) {
    id.serial = serial;
    return id;
}

TEST(DeviceChange, ArrivalAndRemovalRebuildTheList) {
    UsbcalPeer p;
    auto* first = p.plug(named("A1"));
    p.start();
    ASSERT_EQ(GetModuleCount(), 1);
    // The count is taken before the plug; taken afterwards, it could already include the rebuild
    // that the test waits for.
    auto before = p.app->rebuilds();
    p.plug(named("B2"));
    ASSERT_TRUE(p.rebuiltAfter(before));
    EXPECT_EQ(GetModuleCount(), 2);
    EXPECT_GE(GetIndexOfNamedModule("VX4420", "B2"), 0);
    before = p.app->rebuilds();
    p.rack.unplug(first);
    ASSERT_TRUE(p.rebuiltAfter(before));
    EXPECT_EQ(GetModuleCount(), 1);
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "A1"), -1);
    // An index is a position in the current list: with A1 gone, B2 moves up to 0. An index kept
    // across a rebuild can therefore mean another module.
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "B2"), 0);
}

TEST(DeviceChange, ARebuildEmptiesTheCache) {
    UsbcalPeer p;
    auto* m = p.plug(named("A1"));
    p.start();
    Bytes b(8);
    // This first read brings the range at 0x6000 into the cache, so that there is something for
    // the rebuild to throw away.
    ASSERT_EQ(ReadModuleData(b.data(), 0, 8, 0x6000), 0);
    const auto before = p.app->rebuilds();
    p.plug(named("B2"));
    ASSERT_TRUE(p.rebuiltAfter(before));
    // The rebuild reads the module's identity itself; clearing the log afterwards leaves only the
    // transfers of the read below.
    m->clearLog();
    const int index = GetIndexOfNamedModule("VX4420", "A1");
    ASSERT_GE(index, 0);
    ASSERT_EQ(ReadModuleData(b.data(), index, 8, 0x6000), 0);
    // Eight bytes were asked for, yet 4096 crossed the bus again. A cache that had outlived the
    // rebuild would have answered with no transfer at all.
    EXPECT_EQ(m->bulkInBytes(), 4096u);
}

TEST(DeviceChange, AnArrivalDuringAReadWaitsForTheReadToEnd) {
    UsbcalPeer p;
    auto* m = p.plug(named("A1"));
    m->setMemory(0x10000, addressPattern(0x10000, 0x8000));
    p.start();
    const auto before = p.app->rebuilds();
    std::atomic<int> chunks{0};
    std::atomic<bool> arrived{false};
    // The second module arrives while the read is between its chunks, holding the lock.
    m->onRequest([&](const usb::SetupPacket& s) {
        if (s.request == 2 && ++chunks == 2 && !arrived.exchange(true))
            p.plug(named("B2"));
    });
    Bytes buffer(0x8000);
    EXPECT_EQ(ReadModuleData(buffer.data(), 0, 0x8000, 0x10000), 0);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(buffer, addressPattern(0x10000, 0x8000)) << "the whole range, from one module";
    ASSERT_TRUE(p.rebuiltAfter(before));
    EXPECT_EQ(GetModuleCount(), 2);
    // The handler refers to `chunks` and `arrived`, which are destroyed before `p`; it is taken
    // off so that a later request cannot reach them.
    m->onRequest(nullptr);
}

TEST(DeviceChange, ARemovalDuringAWriteFailsItAndTheListLosesTheModule) {
    UsbcalPeer p;
    auto* m = p.plug(named("A1"));
    p.plug(named("B2"));
    p.start();
    ASSERT_EQ(GetModuleCount(), 2);
    const auto before = p.app->rebuilds();
    std::atomic<int> chunks{0};
    m->onRequest([&](const usb::SetupPacket& s) {
        // Pulled at the second write request, the module has already seen the first chunk, so the
        // call fails midway and not at its start.
        if (s.request == 3 && ++chunks == 2)
            p.rack.pull(m);
    });
    const Bytes data(16384, 0x5A);
    // Two modules are plugged and their order is not assumed, so the index is looked up by name.
    const int index = GetIndexOfNamedModule("VX4420", "A1");
    EXPECT_EQ(WriteModuleData(data.data(), index, 16384, 0x20000), 128);
    ASSERT_TRUE(p.rebuiltAfter(before));
    EXPECT_EQ(GetModuleCount(), 1);
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "A1"), -1);
    EXPECT_EQ(GetIndexOfNamedModule("VX4420", "B2"), 0);
}

TEST(DeviceChange, OperationsOfOtherThreadsRunWhileModulesComeAndGo) {
    UsbcalPeer p;
    auto* m = p.plug(named("A1"));
    m->setMemory(0x4000, addressPattern(0x4000, 4096));
    p.start();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, wrong{0};
    std::thread reader([&] {
        Bytes b(64);
        while (!done) {
            const int index = GetIndexOfNamedModule("VX4420", "A1");
            const int r = ReadDataFromNamedModule("VX4420", "A1", b.data(), 64, 0x4010);
            // Lookup and read are separate calls, and a rebuild may fall between or around them. A
            // failed read is therefore not counted as wrong; only a read that reports success must
            // hold the right 64 bytes, here those 16 bytes into the pattern that begins at 0x4000.
            if (index >= 0 && r == 0) {
                ++reads;
                if (b != addressPattern(0x4010, 64))
                    ++wrong;
            }
        }
    });
    for (int i = 0; i < 10; ++i) {
        auto* extra = p.plug(named("X" + std::to_string(i)));
        p.rack.unplug(extra);
    }
    p.plug(named("LAST"));
    // How many rebuilds the ten short visits cause depends on timing, so the test waits for the
    // final count, A1 and LAST, instead of for one particular rebuild.
    EXPECT_TRUE(p.settlesAt(2));
    done = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(reads, 0);
    EXPECT_GE(GetIndexOfNamedModule("VX4420", "LAST"), 0);
}

TEST(DeviceChange, AfterTheListenerIsDestroyedTheListStays) {
    UsbcalPeer p;
    p.plug(named("A1"));
    p.start();
    EXPECT_TRUE(p.app->listening());
    DestroyUSBVexaDevChangeListener();
    EXPECT_FALSE(p.app->listening());
    const auto before = p.app->rebuilds();
    p.plug(named("B2"));
    EXPECT_EQ(GetModuleCount(), 1);
    EXPECT_EQ(p.app->rebuilds(), before);
    DestroyUSBVexaDevChangeListener(); // a second time changes nothing
    p.app->createDeviceChangeListener();
    p.plug(named("C3"));
    ASSERT_TRUE(p.rebuiltAfter(before));
    // A rebuild lists whatever is plugged, not just the arrival that set it off: B2, which came
    // while nobody listened, now appears beside A1 and C3.
    EXPECT_EQ(GetModuleCount(), 3);
}

TEST(DeviceChange, DestroyingTheListenerWhileARebuildWaitsForTheLockEndsCleanly) {
    UsbcalPeer p;
    p.plug(named("A1"));
    p.start();
    // Where the listener stands when it is told to end depends on the scheduler, so the sequence
    // is repeated to meet different moments.
    for (int i = 0; i < 20; ++i) {
        {
            usbcal::Hold hold(p.app->lock());
            p.plug(named("N" + std::to_string(i))); // the listener wakes and waits
            std::this_thread::yield();
        }
        DestroyUSBVexaDevChangeListener();
        p.app->createDeviceChangeListener();
    }
    // A listener ended early may not have listed the last arrival. Enumerating here makes the
    // count independent of that: A1 and N0 to N19, 21 in all.
    p.app->enumerateModules();
    EXPECT_EQ(GetModuleCount(), 21);
}

} // namespace

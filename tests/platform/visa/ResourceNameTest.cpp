#include "platform/visa/ResourceName.h"

#include <gtest/gtest.h>

using velloran::visa::ResourceName;
using Kind = ResourceName::Kind;

TEST(ResourceName, ParsesTheFormsOfEachInterface) {
    struct Case {
        const char* text;
        Kind kind;
        unsigned board;
        const char* host;
        unsigned port;
        const char* device;
    };
    const Case cases[] = {
        {"TCPIP::127.0.0.1::5025::SOCKET", Kind::Socket, 0, "127.0.0.1", 5025, ""},
        {"tcpip3::Analyzer.lab::5025::socket", Kind::Socket, 3, "Analyzer.lab", 5025, ""},
        {"TCPIP0::10.0.0.2::hislip0::INSTR", Kind::Hislip, 0, "10.0.0.2", 4880, "hislip0"},
        {"TCPIP0::10.0.0.2::hislip1,41000::INSTR", Kind::Hislip, 0, "10.0.0.2", 41000, "hislip1"},
        {"TCPIP::host::HiSLIP0::instr", Kind::Hislip, 0, "host", 4880, "HiSLIP0"},
        {"TCPIP0::10.0.0.2::INSTR", Kind::Vxi11, 0, "10.0.0.2", 0, "inst0"},
        {"TCPIP0::10.0.0.2::gpib0,16::INSTR", Kind::Vxi11, 0, "10.0.0.2", 0, "gpib0,16"},
    };
    for (const Case& c : cases) {
        const auto r = ResourceName::parse(c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->kind, c.kind) << c.text;
        EXPECT_EQ(r->board, c.board) << c.text;
        EXPECT_EQ(r->host, c.host) << c.text;
        EXPECT_EQ(r->port, c.port) << c.text;
        EXPECT_EQ(r->device, c.device) << c.text;
    }
    const auto usb = ResourceName::parse("USB0::0x0957::0x1309::MY1234::0::INSTR");
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->kind, Kind::Usb);
    EXPECT_EQ(usb->usbVendor, 0x0957);
    EXPECT_EQ(usb->usbProduct, 0x1309);
    EXPECT_EQ(usb->usbSerial, "MY1234");
    const auto decimal = ResourceName::parse("USB::2391::4873::SN::INSTR");
    ASSERT_TRUE(decimal);
    EXPECT_EQ(decimal->usbVendor, 2391);
}

TEST(ResourceName, RejectsWhatIsNoResourceString) {
    for (const char* text :
         {"", "TCPIP", "TCPIP::host", "TCPIP::host::0::SOCKET", "TCPIP::host::70000::SOCKET",
          "TCPIP::host::port::SOCKET", "TCPIP::::5025::SOCKET", "TCPIP::host::hislip0,0::INSTR",
          "TCPIP::host::hislipX::INSTR", "TCPIP::host::5025::RAW", "GPIB0::16::INSTR",
          "USB::0x1::0x2::INSTR", "TCPIPX::host::5025::SOCKET", "TCPIP::host::a::b::INSTR"})
        EXPECT_FALSE(ResourceName::parse(text)) << text;
}

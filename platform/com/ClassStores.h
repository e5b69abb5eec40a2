#pragma once

#include "platform/registry/Store.h"

#include <filesystem>
#include <string_view>
#include <vector>

// The class registrations read beside the user's own. An installation carries one store of
// its modules' classes for every user (the machine-wide registration an installer makes),
// kMachineClassStore above its programs' folder:
//   /usr/bin/vudo                    reads /usr/share/velloran/classes.txt
//   <build>/programs/vudo/vudo       reads <build>/programs/share/velloran/classes.txt,
//                                    which the build writes as it links each module
// The class registry (ClassRegistry.h) reads the user's store first and these after it, so a
// user's own registration of a class wins and a first start finds the suite's modules without
// one. A library path a machine store gives relative is taken from the store's folder, so an
// installation can move as a whole.
namespace velloran::com {

inline constexpr std::string_view kMachineClassStore = "share/velloran/classes.txt";

// The machine store of a program at `program`: kMachineClassStore in its folder's parent.
std::filesystem::path machineClassStoreOf(const std::filesystem::path& program);

// The machine stores this process reads: the one of its own executable, unless
// setMachineClassStores named others.
std::vector<registry::Store> machineClassStores();
// For a process that does not run from an installation's bin folder (an automation client,
// a test): the installation's stores it is to read, in order.
void setMachineClassStores(std::vector<registry::Store> stores);

// Where a module's DllRegisterServer writes: the store file VELLORAN_CLASS_STORE names when
// it is an absolute path (velloran-regsvr --store), else the user's store.
inline constexpr const char* kClassStoreVariable = "VELLORAN_CLASS_STORE";
registry::Store registrationStore();

} // namespace velloran::com

include_guard(GLOBAL)

# velloran_com_module(<target> SOURCES ... [LIBS ...] [OUTPUT_NAME <name>])
#
# Builds an in-process module library (<name>.so) that exports only its entry
# points (DllGetClassObject, DllCanUnloadNow, DllRegisterServer,
# DllUnregisterServer, marked with VELLORAN_COM_EXPORT) and registers it into the
# build tree's test store after every link, so that tests and programs started
# with XDG_CONFIG_HOME=${VELLORAN_TEST_CONFIG_HOME} create its classes. A module of the
# suite (not of tests/) also goes into the build tree's machine-wide class store, which the
# programs under programs/ read beside their user's own (platform/com/ClassStores.h): started
# from the build tree with any settings store, they find the suite's modules
# (programs/share/velloran/classes.txt, the store of programs/<name>/<program>).
#
# Use from any folder: include(${CMAKE_SOURCE_DIR}/platform/com/ComModule.cmake)
function(velloran_com_module target)
  cmake_parse_arguments(M "" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${M_SOURCES})
  target_link_libraries(${target} PRIVATE ${M_LIBS})
  if(NOT M_OUTPUT_NAME)
    set(M_OUTPUT_NAME ${target})
  endif()
  # The static layers linked in stay private to the module: another module or
  # the program may carry its own copy.
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${M_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:-Bsymbolic")
  add_dependencies(${target} velloran-regsvr)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${VELLORAN_TEST_CONFIG_HOME}
            $<TARGET_FILE:velloran-regsvr> -s $<TARGET_FILE:${target}>
    COMMENT "Registering ${M_OUTPUT_NAME} in the build tree's test store"
    VERBATIM)
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT _folder MATCHES "^tests(/|$)")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND $<TARGET_FILE:velloran-regsvr> -s
              --store ${CMAKE_BINARY_DIR}/programs/share/velloran/classes.txt
              $<TARGET_FILE:${target}>
      COMMENT "Registering ${M_OUTPUT_NAME} in the build tree's class store"
      VERBATIM)
  endif()
endfunction()

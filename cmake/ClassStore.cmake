# The machine-wide class store an installation carries (platform/com/ClassStores.h): made
# when the suite is installed, by registering every installed module with velloran-regsvr into
# share/velloran/classes.txt, as an installer registers them for every user. Its library
# paths are written relative to the store's folder, so the same store serves `cmake --install`
# to any prefix and the package, which cpack installs into a staging folder.
# Included after every folder, so that it runs once the modules are installed.
if(NOT TARGET velloran-regsvr)
  return()
endif()
install(CODE "
  set(_root \"\${CMAKE_INSTALL_PREFIX}\")
  if(DEFINED ENV{DESTDIR})
    set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  endif()
  file(REAL_PATH \"\${_root}\" _root)
  set(_store \"\${_root}/share/velloran/classes.txt\")
  file(REMOVE \"\${_store}\")
  file(GLOB _modules \"\${_root}/lib/velloran/modules/*.so\")
  if(_modules)
    message(STATUS \"Registering the installed modules in: \${_store}\")
    execute_process(COMMAND \"$<TARGET_FILE:velloran-regsvr>\" -s --store \"\${_store}\" \${_modules}
      RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR \"velloran-regsvr could not register the installed modules\")
    endif()
    file(READ \"\${_store}\" _text)
    string(REPLACE \"sz:\\\"\${_root}/\" \"sz:\\\"../../\" _text \"\${_text}\")
    file(WRITE \"\${_store}\" \"\${_text}\")
    file(REMOVE \"\${_store}.lock\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_store}\")
  endif()
")

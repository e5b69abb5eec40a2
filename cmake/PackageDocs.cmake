# What the Debian package carries besides the programs: the copyright file, the README as the
# suite's manual, the changelog (named as a native package's) and a manual page for every
# installed program, generated from resources/package/manpages.txt.
# Included after every folder, so that a page is made only for a program this build makes.
set(_package ${CMAKE_SOURCE_DIR}/resources/package)
set(_docs ${CMAKE_BINARY_DIR}/package-docs)
file(MAKE_DIRECTORY ${_docs}/man1)
find_program(VELLORAN_GZIP gzip REQUIRED)

install(FILES ${_package}/copyright DESTINATION share/doc/velloran)
# The manual "Help Topics" opens; the build folder keeps a copy where the programs built there
# find it the same way (share/doc/velloran above the program).
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/velloran)
configure_file(${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/share/doc/velloran/README.md
  COPYONLY)
configure_file(${_package}/changelog.in ${_docs}/changelog @ONLY)

# Roff text: a leading dot or quote would start a request, and "-" is a hyphen unless escaped.
function(_velloran_roff out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_velloran_man_page name summary synopsis descriptions)
  if(NOT TARGET ${name})
    return()
  endif()
  string(TOUPPER ${name} _upper)
  _velloran_roff(_summary "${summary}")
  _velloran_roff(_synopsis "${synopsis}")
  set(_page ".TH ${_upper} 1 \"\" \"Velloran ${VELLORAN_PACKAGE_VERSION}\" \"Velloran\"\n")
  string(APPEND _page ".SH NAME\n${name} \\- ${_summary}\n.SH SYNOPSIS\n${_synopsis}\n")
  string(APPEND _page ".SH DESCRIPTION\n")
  set(_first TRUE)
  foreach(_paragraph IN LISTS descriptions)
    if(NOT _first)
      string(APPEND _page ".PP\n")
    endif()
    set(_first FALSE)
    _velloran_roff(_text "${_paragraph}")
    string(APPEND _page "${_text}\n")
  endforeach()
  file(WRITE ${_docs}/man1/${name}.1 "${_page}")
endfunction()

file(STRINGS ${_package}/manpages.txt _lines)
set(_names "")
set(_name "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^== (.+)$")
    if(_name)
      _velloran_man_page(${_name} "${_summary}" "${_synopsis}" "${_descriptions}")
    endif()
    set(_name ${CMAKE_MATCH_1})
    set(_summary "")
    set(_synopsis "")
    set(_descriptions "")
    list(APPEND _names ${_name})
  elseif(_line MATCHES "^summary: (.+)$")
    set(_summary "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^synopsis: (.+)$")
    set(_synopsis "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^description: (.+)$")
    # A semicolon would split the paragraph in a CMake list.
    string(REPLACE ";" "," _text "${CMAKE_MATCH_1}")
    list(APPEND _descriptions "${_text}")
  endif()
endforeach()
if(_name)
  _velloran_man_page(${_name} "${_summary}" "${_synopsis}" "${_descriptions}")
endif()

# Compressed as Debian policy asks: the best compression, no name or time stamp inside.
set(_compressed "")
foreach(_name IN LISTS _names)
  if(TARGET ${_name})
    add_custom_command(OUTPUT ${_docs}/man1/${_name}.1.gz
      COMMAND ${VELLORAN_GZIP} -9nkf ${_docs}/man1/${_name}.1
      DEPENDS ${_docs}/man1/${_name}.1 VERBATIM)
    list(APPEND _compressed ${_docs}/man1/${_name}.1.gz)
  endif()
endforeach()
add_custom_command(OUTPUT ${_docs}/changelog.gz
  COMMAND ${VELLORAN_GZIP} -9nkf ${_docs}/changelog
  DEPENDS ${_docs}/changelog VERBATIM)
add_custom_target(velloran_package_docs ALL DEPENDS ${_compressed} ${_docs}/changelog.gz)
install(FILES ${_docs}/changelog.gz DESTINATION share/doc/velloran)
if(_compressed)
  install(FILES ${_compressed} DESTINATION share/man/man1)
endif()

# Run at install time (install(SCRIPT)): the manual pages and the authors'
# guide as installed, each naming the guide and the record of choices where
# they now lie under the prefix of this install (in the tree they name the tree's
# copies). Set before it: VL_SOURCE_DIR, VL_DOCS_OUT, VL_MANDIR, VL_DOCDIR;
# CMAKE_INSTALL_PREFIX is the install's own.

function(vl_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# The file with texts put in place of others (pairs: from, to), each of
# which must be there.
function(vl_installed_copy name)
  file(READ "${VL_SOURCE_DIR}/docs/${name}" text)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR last "${count} - 1")
  foreach(at RANGE 0 ${last} 2)
    math(EXPR next "${at} + 1")
    list(GET pairs ${at} from)
    list(GET pairs ${next} to)
    string(FIND "${text}" "${from}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "docs/${name} no longer holds \"${from}\", which its installed copy replaces")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
  endforeach()
  file(WRITE "${VL_DOCS_OUT}/${name}" "${text}")
endfunction()

vl_full_path(docdir "${VL_DOCDIR}")
vl_full_path(mandir "${VL_MANDIR}")
set(record_from ".IR docs/behaviour.md\nin the source tree.")
set(record_to ".IR ${docdir}/behaviour.md .")
vl_installed_copy(vlinstal.1 "${record_from}" "${record_to}")
vl_installed_copy(vlpack.1 ".IR docs/vlpack.md\nin the source tree," ".IR ${docdir}/vlpack.md ,"
                  "${record_from}" "${record_to}")
vl_installed_copy(vlpack.md "`man -l docs/vlpack.1`" "`man vlpack`, installed as `${mandir}/man1/vlpack.1`")

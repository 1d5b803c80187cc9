# Regenerates each generated source whose table is a data file of this folder into a temporary
# folder and fails when one differs from the committed file (the source is then to be
# regenerated with the command in its first lines, or the data file or its writer mended).
# Each entry: writer (in scripts/generate/), data file (in this folder), the files it writes.
set(Tables
    "gen_plotter_fill_colours.py plotter_fill_colours.txt plotter/core/fill_colours_table.h"
    "gen_editor_anode_table.py anode_wavelengths.txt editor/anode_table.h"
    "gen_editor_rotation_menu.py rotation_parts.txt editor/rotation_menu.h")

file(REMOVE_RECURSE ${OUT})
set(failed "")
foreach(entry IN LISTS Tables)
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(POP_FRONT parts writer data)
  execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/generate/${writer} ${SOURCE}/scripts/generate/tables/${data} ${OUT}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(APPEND failed "${writer} (exit ${status})")
    continue()
  endif()
  foreach(written IN LISTS parts)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${written} ${SOURCE}/${written}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      list(APPEND failed "${written} (${writer} ${data})")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "not the output of their writers on their data: ${failed}")
endif()

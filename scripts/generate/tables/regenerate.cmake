# Regenerates each generated source whose table is a data file of this folder into a temporary
# folder and fails when one differs from the committed file (the source is then to be
# regenerated with the command in its first lines, or the data file or its writer mended).
# Each entry: writer (in scripts/generate/), data file (in this folder, "." the folder itself), the files it writes
# under the folder given as its last argument, or ">file" for a writer that prints its one file.
set(Tables
    "gen_plotter_fill_colours.py plotter_fill_colours.txt plotter/core/fill_colours_table.h"
    "gen_plotter_commands.py plotter_commands.txt plotter/window/command_tables.h plotter/core/command_ids.h"
    "gen_editor_anode_table.py anode_wavelengths.txt editor/anode_table.h"
    "gen_editor_rotation_menu.py rotation_parts.txt editor/rotation_menu.h"
    "gen_editor_laue_class_tables.py laue_class_labels.txt editor/laue_class_tables.h"
    "gen_viewer_element_table.py element_appearance.txt viewer3d/scene/element_table_data.h"
    "gen_lunmaris_level_colours.py level_colours.txt >fourier/lunmaris/level_colour_sets.cpp"
    "gen_pir_sg_table.py irreps_space_groups.txt >irreps/gwendral/pir_sg_table.cpp"
    "gen_refcodes_code_names.py refinement_code_names.txt library/refinement_codes/code_names.h"
    "gen_wyckoff_table.py wyckoff_positions.txt library/sgtables/wyckoff_rows.cpp"
    "gen_atomic_weights.py atomic_weights.txt refinement/sfac/atomic_weights.cpp"
    "gen_parameter_base_names.py parameter_base_names.txt refinement/codes/parameter_base_names.cpp"
    "gen_findfmt_messages.py findfmt_messages.txt library/strings/findfmt_messages.cpp"
    "gen_magnetic_op_labels.py magnetic_op_labels.txt library/spacegroups/magnetic_op_label_rows.cpp"
    "gen_class_names.py class_names.txt library/spacegroups/class_name_tables.cpp"
    "gen_point_rotation_table.py point_rotations.txt library/spacegroups/point_rotation_rows.cpp"
    "gen_harmonics_tables.py harmonics.txt library/harmonics/density_norm_table.cpp library/harmonics/cubic_harmonic_rows.cpp"
    "gen_reflection_condition_texts.py reflection_conditions.txt library/reflections/reflection_condition_rows.cpp"
    "gen_space_group_tables.py . library/sgtables/generator_rows.cpp library/sgtables/point_operator_rows.cpp library/sgtables/space_group_info_rows.cpp"
    "gen_scattering_tables.py scattering_tables.txt library/scattering/element_rows.cpp library/scattering/xray_form_rows.cpp library/scattering/anomalous_rows.cpp library/scattering/magnetic_form_rows.cpp")

file(REMOVE_RECURSE ${OUT})
set(failed "")
foreach(entry IN LISTS Tables)
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(POP_FRONT parts writer data)
  set(command ${PYTHON} ${SOURCE}/scripts/generate/${writer} ${SOURCE}/scripts/generate/tables/${data})
  if(parts MATCHES "^>")
    string(SUBSTRING "${parts}" 1 -1 parts)
    get_filename_component(folder ${OUT}/${parts} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${command} OUTPUT_FILE ${OUT}/${parts} RESULT_VARIABLE status)
  else()
    execute_process(COMMAND ${command} ${OUT} RESULT_VARIABLE status)
  endif()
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

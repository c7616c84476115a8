# The tray executable with its resources: manifest, version and application icon.
enable_language(RC)

set(QUORVANE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(QUORVANE_ICON "${QUORVANE_GENERATED_DIR}/quorvane.ico")
set(QUORVANE_MANIFEST "${CMAKE_SOURCE_DIR}/resources/Quorvane.Tracker.manifest")
set(QUORVANE_ICON_GENERATOR_SOURCE "${CMAKE_SOURCE_DIR}/resources/IconGenerator.cpp")

# The icon is drawn by a small program that must run on the build machine:
# in a cross build it is compiled with the host's compiler.
if(CMAKE_CROSSCOMPILING)
  find_program(QUORVANE_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(icon_generator "${QUORVANE_GENERATED_DIR}/IconGenerator")
  add_custom_command(
    OUTPUT "${icon_generator}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUORVANE_GENERATED_DIR}"
    COMMAND "${QUORVANE_HOST_CXX}" -std=c++20 -O2 -Wall -Wextra -Werror
            -o "${icon_generator}" "${QUORVANE_ICON_GENERATOR_SOURCE}"
    DEPENDS "${QUORVANE_ICON_GENERATOR_SOURCE}"
    COMMENT "Compiling the icon generator for the build machine"
    VERBATIM)
else()
  add_executable(quorvane_icon_generator "${QUORVANE_ICON_GENERATOR_SOURCE}")
  set_target_properties(quorvane_icon_generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QUORVANE_GENERATED_DIR}")
  set(icon_generator quorvane_icon_generator)
endif()

add_custom_command(
  OUTPUT "${QUORVANE_ICON}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUORVANE_GENERATED_DIR}"
  COMMAND "${icon_generator}" "${QUORVANE_ICON}"
  DEPENDS "${icon_generator}"
  COMMENT "Drawing quorvane.ico"
  VERBATIM)
add_custom_target(quorvane_icon DEPENDS "${QUORVANE_ICON}")

set(QUORVANE_RC "${QUORVANE_GENERATED_DIR}/Quorvane.Tracker.rc")
configure_file("${CMAKE_SOURCE_DIR}/resources/Quorvane.Tracker.rc.in" "${QUORVANE_RC}" @ONLY)
set_source_files_properties("${QUORVANE_RC}" PROPERTIES OBJECT_DEPENDS "${QUORVANE_ICON};${QUORVANE_MANIFEST}")

add_executable(Quorvane.Tracker WIN32 src/tracker/main.cpp "${QUORVANE_RC}")
target_link_libraries(Quorvane.Tracker PRIVATE quorvane_app)
add_dependencies(Quorvane.Tracker quorvane_icon)
if(MINGW)
  # The entry point is wWinMain. Sections aligned to pages in the file let Wine map
  # the image instead of reading it into memory, so only the pages in use are resident.
  target_link_options(Quorvane.Tracker PRIVATE -municode -Wl,--file-alignment,0x1000)
elseif(MSVC)
  # The manifest comes from the .rc file; a second one from the linker would collide.
  target_link_options(Quorvane.Tracker PRIVATE /MANIFEST:NO)
endif()
# The tray loads its icon from beside the executable.
add_custom_command(TARGET Quorvane.Tracker POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${QUORVANE_ICON}" "$<TARGET_FILE_DIR:Quorvane.Tracker>/quorvane.ico"
  VERBATIM)

# Wine maps every section of an image into the process, the DWARF ones too, so the
# symbols leave the executable for Quorvane.Tracker.debug beside it; gdb and winedbg
# find that file through the debug link.
if(MINGW)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy of the MinGW toolchain not found: it splits the symbols off Quorvane.Tracker.exe")
  endif()
  set(tracker_symbols "$<TARGET_FILE_DIR:Quorvane.Tracker>/Quorvane.Tracker.debug")
  add_custom_command(TARGET Quorvane.Tracker POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:Quorvane.Tracker>" "${tracker_symbols}"
    COMMAND "${CMAKE_OBJCOPY}" --strip-all "$<TARGET_FILE:Quorvane.Tracker>"
    COMMAND "${CMAKE_OBJCOPY}" "--add-gnu-debuglink=${tracker_symbols}" "$<TARGET_FILE:Quorvane.Tracker>"
    VERBATIM)
endif()

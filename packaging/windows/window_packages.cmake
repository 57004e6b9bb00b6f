# Makes the window's release for Windows x64 (run with cmake -P): gathers in
# STAGE both programs, the Qt libraries and plugins they load, the compiler's
# runtime DLLs, the window icon, the read-me and the licences, then packs STAGE
# into the zip ZIP and, with makensis, into the installer SETUP.
#
# Inputs (-D): STAGE, ZIP, SETUP, VERSION, WINDOW_PROGRAM, SCAN_PROGRAM,
# QT_PREFIX, RUNTIME_DLLS (a list with "|" between its files), ICON, README,
# LICENSE, STRIP, MAKENSIS, NSIS_SCRIPT.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" RUNTIME_DLLS "${RUNTIME_DLLS}")
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/app ${STAGE}/licences)

# The programs, without the debugging information that only the build needs.
foreach(program ${WINDOW_PROGRAM} ${SCAN_PROGRAM})
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} --strip-debug -o ${STAGE}/${name} ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Qt where the programs load it: the libraries beside them, each plugin in its
# kind's folder beside them (Qt looks for plugins in the program's folder).
foreach(library Qt6Core Qt6Gui Qt6Widgets)
  file(COPY ${QT_PREFIX}/bin/${library}.dll DESTINATION ${STAGE})
endforeach()
foreach(plugin platforms/qwindows styles/qwindowsvistastyle imageformats/qico)
  get_filename_component(kind ${plugin} DIRECTORY)
  file(COPY ${QT_PREFIX}/plugins/${plugin}.dll DESTINATION ${STAGE}/${kind})
endforeach()
file(COPY ${RUNTIME_DLLS} DESTINATION ${STAGE})
# Every DLL without its debugging information and local symbols (the
# compiler's libstdc++ carries 20 MB of them); what it exports stays.
file(GLOB_RECURSE dlls ${STAGE}/*.dll)
execute_process(COMMAND ${STRIP} --strip-unneeded ${dlls} COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${ICON} DESTINATION ${STAGE}/app)
file(COPY_FILE ${README} ${STAGE}/README.txt)
file(COPY_FILE ${LICENSE} ${STAGE}/LICENSE.txt)

# The licences of what the release carries beside the programs, and where the
# source of each can be had.
file(GLOB qt_licences ${QT_PREFIX}/licences/*.txt)
file(COPY ${qt_licences} DESTINATION ${STAGE}/licences)
file(COPY_FILE ${QT_PREFIX}/pelmora-qt-source.txt ${STAGE}/licences/Qt-source.txt)
file(COPY_FILE /usr/share/doc/mingw-w64-common/copyright ${STAGE}/licences/mingw-w64-runtime.txt)
file(COPY_FILE /usr/share/doc/gcc-mingw-w64-base/copyright ${STAGE}/licences/GCC-runtime.txt)
function(debian_source package out)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${package}
    OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
debian_source(mingw-w64-common mingw_source)
debian_source(gcc-mingw-w64-base gcc_source)
file(GLOB built_in RELATIVE ${QT_PREFIX}/licences ${QT_PREFIX}/licences/*.txt)
list(REMOVE_ITEM built_in Qt-LGPL-3.0.txt)
list(TRANSFORM built_in REPLACE "\\.txt$" "")
list(JOIN built_in ", " built_in)
file(WRITE ${STAGE}/licences/README.txt
"Pelmora Style Scanner is free software under the GNU General Public License,
version 3 or later (LICENSE.txt beside the programs). This release also carries,
each under its own licence:

- Qt (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and the DLLs in platforms,
  styles and imageformats): the GNU Lesser General Public License, version 3
  (Qt-LGPL-3.0.txt, which adds to the GPL in LICENSE.txt). Qt-source.txt says
  where its exact source can be had and with which options it was built; you
  may replace these DLLs with your own build of that source.
- The libraries built into Qt, each with its licence in the file of its name
  (NAME.txt): ${built_in}.
- The mingw-w64 runtime (libwinpthread-1.dll, and the start-up code in each
  program): mingw-w64-runtime.txt. Source: Debian's source package
  ${mingw_source}.
- The GCC runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, and the parts of it in
  pelmora-scan.exe): the GPL version 3 with the GCC Runtime Library Exception,
  GCC-runtime.txt. Source: Debian's source package ${gcc_source}.

Debian's source packages: 'apt-get source NAME=VERSION' on Debian, or
https://snapshot.debian.org/package/NAME/VERSION/.
")
file(READ ${STAGE}/licences/README.txt text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/licences/README.txt "${text}")

get_filename_component(folder ${STAGE} DIRECTORY)
get_filename_component(name ${STAGE} NAME)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${name}
  WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Packed ${ZIP}")

# The uninstaller's list: every file of STAGE, then its folders, deepest first.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${STAGE} ${STAGE}/*)
set(folders ${entries})
if(files)
  list(REMOVE_ITEM folders ${files})
endif()
list(SORT folders)
list(REVERSE folders)
set(list_text "")
foreach(file ${files})
  string(REPLACE "/" "\\" file "${file}")
  string(APPEND list_text "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(dir ${folders})
  string(REPLACE "/" "\\" dir "${dir}")
  string(APPEND list_text "RMDir \"$INSTDIR\\${dir}\"\n")
endforeach()
set(uninstall_list ${folder}/${name}-uninstall.nsh)
file(WRITE ${uninstall_list} "${list_text}")

file(REMOVE ${SETUP})
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSOURCE=${STAGE} -DICON=${ICON}
    -DUNINSTALL_LIST=${uninstall_list} -DOUTFILE=${SETUP} ${NSIS_SCRIPT}
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${SETUP}")

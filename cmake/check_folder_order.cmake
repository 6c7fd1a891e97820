# The strict order of src/'s folders (docs/architecture.md, "The order of the folders"): a folder
# includes the headers of, and links, only itself and the folders before it in FENX_FOLDER_ORDER,
# so that no folder stands on one that stands on it. Every folder of src/ must be in the order.
#   cmake -DSOURCE_DIR=<the source tree> [-DORDER="a;b;c"] -P cmake/check_folder_order.cmake
# Fails with one line per fault: "src/level/x.cpp:3: includes viewer/, which stands above level/".
cmake_minimum_required(VERSION 3.25)
set(FENX_FOLDER_ORDER platform rle planar level review export tiled vdraw keyrepeat viewer render site)
if(DEFINED ORDER)
  set(FENX_FOLDER_ORDER ${ORDER})
endif()
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_folder_order: give -DSOURCE_DIR=<the source tree>")
endif()

set(faults "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/src/${folder} AND NOT folder IN_LIST FENX_FOLDER_ORDER)
    list(APPEND faults "src/${folder}/: not in the order of the folders, which must give it its place")
  endif()
endforeach()

# The folder a name of another folder's header or library stands for, and its place; -1 when it
# names none of src/'s folders (a system header, a target of apps/ or data/).
function(folder_rank name out)
  list(FIND FENX_FOLDER_ORDER "${name}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS FENX_FOLDER_ORDER)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${folder})
    continue()
  endif()
  folder_rank(${folder} own)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp
       ${SOURCE_DIR}/src/${folder}/*.c ${SOURCE_DIR}/src/${folder}/*.in)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([a-z_]+)/")
        folder_rank(${CMAKE_MATCH_1} other)
        if(other GREATER own)
          list(APPEND faults "${source}:${number}: includes ${CMAKE_MATCH_1}/, which stands above ${folder}/")
        endif()
      endif()
    endforeach()
  endforeach()

  # The libraries each target of the folder links: fenx_NAME (fenx_platform_desktop is platform's).
  file(GLOB_RECURSE lists RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/${folder}/CMakeLists.txt)
  foreach(list_file IN LISTS lists)
    file(READ ${SOURCE_DIR}/${list_file} text)
    string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" calls "${text}")
    foreach(call IN LISTS calls)
      string(REGEX MATCHALL "fenx_[a-z]+" libraries "${call}")
      foreach(library IN LISTS libraries)
        string(REGEX REPLACE "^fenx_" "" name ${library})
        folder_rank(${name} other)
        if(other GREATER own)
          list(APPEND faults "${list_file}: links ${library}, of ${name}/, which stands above ${folder}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  string(REPLACE ";" "\n" text "${faults}")
  message(FATAL_ERROR "The folders of src/ break their order (${FENX_FOLDER_ORDER}):\n${text}")
endif()
message(STATUS "The folders of src/ keep their order: ${FENX_FOLDER_ORDER}")

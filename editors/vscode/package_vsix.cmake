# Makes the extension's .vsix, run by the target velmark_vsix as
#   cmake -DSOURCE=editors/vscode -DSTAGE=folder -DVERSION=x.y.z
#         -DLICENSE_FILE=LICENSE -DOUTPUT=file.vsix -P package_vsix.cmake
# vsce packs a folder as it finds it; the folder is laid out here so that
# the extension carries the project's one version (package.json in the
# sources has none), the project's licence, and of node_modules only the
# packages that package-lock.json does not mark as needed for development.
# Needs node and the modules of `npm ci` in SOURCE; uses no network.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")

file(READ "${SOURCE}/package.json" manifest)
string(JSON manifest SET "${manifest}" version "\"${VERSION}\"")
file(WRITE "${STAGE}/package.json" "${manifest}\n")
file(COPY "${SOURCE}/extension.js" "${SOURCE}/language-configuration.json" "${SOURCE}/README.md"
  "${SOURCE}/.vscodeignore" "${SOURCE}/syntaxes" DESTINATION "${STAGE}")
file(COPY "${LICENSE_FILE}" DESTINATION "${STAGE}")

file(READ "${SOURCE}/package-lock.json" lock)
string(JSON packages GET "${lock}" packages)
string(JSON count LENGTH "${packages}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON path MEMBER "${packages}" ${index})
  if(path STREQUAL "")
    continue()
  endif()
  string(JSON dev ERROR_VARIABLE no_dev GET "${packages}" "${path}" dev)
  if(dev STREQUAL "ON")
    continue()
  endif()
  if(NOT EXISTS "${SOURCE}/${path}/package.json")
    message(FATAL_ERROR "${SOURCE}/${path} is missing: run scripts/ensure_tools.sh --tests (npm ci there)")
  endif()
  get_filename_component(parent "${STAGE}/${path}" DIRECTORY)
  file(COPY "${SOURCE}/${path}" DESTINATION "${parent}")
endforeach()

execute_process(
  COMMAND node "${SOURCE}/node_modules/@vscode/vsce/vsce" package --allow-missing-repository --out "${OUTPUT}"
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vsce failed to package ${STAGE}")
endif()

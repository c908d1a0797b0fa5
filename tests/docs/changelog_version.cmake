# tests/docs/changelog_version.cmake - the changelog has one section per version, newest first, the first of the project's version.
#
# Run as `cmake -DCHANGELOG=... -DVERSION=... -P changelog_version.cmake`, with
# VERSION the version of project() in the top CMakeLists.txt. Every section
# (a `## ` heading) must begin with a version, `## MAJOR.MINOR.PATCH`, each
# older than the one above it, and the first must be VERSION: a change that
# raises the version opens its section in the same commit.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS CHANGELOG VERSION)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "changelog_version: ${required} is not set")
  endif()
endforeach()

file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
if(NOT headings)
  message(FATAL_ERROR "changelog_version: ${CHANGELOG} has no section")
endif()
set(previous "")
foreach(heading IN LISTS headings)
  if(NOT heading MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+)([ :]|$)")
    message(FATAL_ERROR "changelog_version: the section `${heading}` is not named by a version "
      "(## MAJOR.MINOR.PATCH)")
  endif()
  set(version "${CMAKE_MATCH_1}")
  if(previous STREQUAL "" AND NOT version VERSION_EQUAL VERSION)
    message(FATAL_ERROR "changelog_version: the first section is ${version}, the project's "
      "version is ${VERSION}: open its section in the changelog")
  endif()
  if(NOT previous STREQUAL "" AND NOT version VERSION_LESS previous)
    message(FATAL_ERROR "changelog_version: the section ${version} follows ${previous}: newest "
      "first")
  endif()
  set(previous "${version}")
endforeach()
message(STATUS "changelog_version: the changelog opens with ${VERSION}")

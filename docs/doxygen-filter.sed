# docs/doxygen-filter.sed - reads the project's plain comments as the API reference's documentation.
#
# Doxygen's input filter for the reference (docs/Doxyfile.in): the sources
# keep their plain // comments, and this turns them into documentation as
# doxygen reads them. A file's opening line `// PATH - PURPOSE` and the lines
# after it document the file; a comment above a declaration documents it; a
# comment after a member's semicolon documents that member. Section rulers
# (`// --- Name ---`) and NOLINT remarks are for readers of the source only.
1s|^// [^ ]* - \(.*\)$|/// \\file\n/// \1|
/^[ ]*\/\/ ---/d
s|[ ]*// NOLINT.*$||
s|^\([ ]*\)//$|\1///|
s|^\([ ]*\)// |\1/// |
s|;\([ ]*\)// |;\1///< |

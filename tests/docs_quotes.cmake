# Checks that every code block of a document marked
#   <!-- quoted from PATH -->
# is still, word for word, part of PATH (relative to ROOT): the quotes of
# docs/guide.md are compiled code, and must not drift from it. A block marked
#   <!-- the whole of PATH -->
# must be all of PATH, as a reader copies it into a file of their own.
#   cmake -DDOC=docs/guide.md -DROOT=<source dir> -P docs_quotes.cmake
file(READ ${DOC} text)
set(count 0)
while(text MATCHES "<!-- (quoted from|the whole of) ([^ ]+) -->\n```[a-z]*\n")
  set(whole "${CMAKE_MATCH_1}")
  set(path ${CMAKE_MATCH_2})
  string(FIND "${text}" "${CMAKE_MATCH_0}" at)
  string(LENGTH "${CMAKE_MATCH_0}" marker)
  math(EXPR start "${at} + ${marker}")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n```" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "${DOC}: the quote from ${path} does not end")
  endif()
  string(SUBSTRING "${text}" 0 ${end} quote)
  file(READ ${ROOT}/${path} source)
  string(FIND "${source}" "${quote}" found)
  if(whole STREQUAL "the whole of" AND NOT source STREQUAL "${quote}\n")
    message(FATAL_ERROR "${DOC}: the block is not the whole of ${path}")
  endif()
  if(found EQUAL -1)
    message(FATAL_ERROR "${DOC}: a quote is no longer part of ${path}:\n${quote}")
  endif()
  math(EXPR count "${count} + 1")
endwhile()
if(count EQUAL 0)
  message(FATAL_ERROR "${DOC}: no quotes found")
endif()
message(STATUS "${count} quotes checked")

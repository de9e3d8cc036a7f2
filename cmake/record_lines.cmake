# Line-by-line access to the uninstall records (see uninstall.cmake), for
# install_record.cmake and remove_installed.cmake. Records hold one path a
# line and are never turned into CMake lists: a path may hold ';' (a list's
# separator) or an unbalanced '[' (which stops a list from splitting at all).

# morva_pop_line(<text variable> <line variable>): moves the first line of the
# text into <line variable> (without its newline) and drops it from the text.
macro(morva_pop_line text line)
  string(FIND "${${text}}" "\n" morva_line_end)
  if(morva_line_end LESS 0)
    set(${line} "${${text}}")
    set(${text} "")
  else()
    string(SUBSTRING "${${text}}" 0 ${morva_line_end} ${line})
    math(EXPR morva_line_end "${morva_line_end} + 1")
    string(SUBSTRING "${${text}}" ${morva_line_end} -1 ${text})
  endif()
endmacro()

# morva_split_entry(<entry> <hash variable> <file variable>): a files record's
# line, "<SHA-256 or replaced> <path>" (the path may hold spaces). Both are
# empty for a line without a space.
macro(morva_split_entry entry hash file)
  string(FIND "${entry}" " " morva_entry_space)
  if(morva_entry_space LESS 0)
    set(${hash} "")
    set(${file} "")
  else()
    string(SUBSTRING "${entry}" 0 ${morva_entry_space} ${hash})
    math(EXPR morva_entry_space "${morva_entry_space} + 1")
    string(SUBSTRING "${entry}" ${morva_entry_space} -1 ${file})
  endif()
endmacro()

# morva_read_record(<file> <text variable>): the record's text, empty when
# there is none.
function(morva_read_record file text)
  set(content "")
  if(EXISTS "${file}")
    file(READ "${file}" content)
  endif()
  set(${text} "${content}" PARENT_SCOPE)
endfunction()

# morva_record_holds(<text> <line> <result variable>): whether <line> is one
# whole line of <text>.
function(morva_record_holds text line result)
  string(FIND "\n${text}\n" "\n${line}\n" at)
  if(at LESS 0)
    set(${result} FALSE PARENT_SCOPE)
  else()
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

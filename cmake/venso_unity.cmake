# Unity batches of test files that cannot clash.
#
# Test files keep their helpers at file scope (in unnamed namespaces), and
# two files of a batch often use the same names (slurp, key_value, good,
# a fixture called Image). In one translation unit these would be
# redefinitions or, worse, extra overloads that change which helper a call
# takes. So the files are put in batches by their file-scope names: a file
# joins the first batch that has room and none of its names, else starts a
# new one. A file added later finds its own batch the same way.

# The names a test file defines at file scope: definitions start in column 0
# (the contents of namespaces are not indented).
function(venso_file_scope_names source out)
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  file(STRINGS ${source} lines REGEX "^[A-Za-z#]")
  set(names)
  foreach(line IN LISTS lines)
    set(name)
    if(line MATCHES "^#define[ \t]+(${id})")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(struct|class|union|enum|enum class|enum struct)[ \t]+(${id})")
      set(name ${CMAKE_MATCH_2})
    elseif(line MATCHES "^using[ \t]+(${id})[ \t]*=")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(#|namespace|using|template|extern|TEST|INSTANTIATE|typedef)")
      # Includes, namespaces (an alias may be repeated), and declarations
      # whose names are unique in the executable anyway.
    else()
      # A variable or function: the last word before its first "(", "=",
      # "{", "[" or ";", with a type before it (so not a macro call).
      string(REGEX REPLACE "[(={[;].*" "" head "${line}")
      string(STRIP "${head}" head)
      if(head MATCHES "[ \t*&>](${id})$")
        set(name ${CMAKE_MATCH_1})
      endif()
      # The further variables of "int a = 1, b = 2;".
      string(REGEX MATCHALL ",[ \t]*${id}[ \t]*=" more "${line}")
      foreach(m IN LISTS more)
        string(REGEX REPLACE "[, \t=]" "" m "${m}")
        list(APPEND names ${m})
      endforeach()
    endif()
    if(NOT name STREQUAL "" AND NOT name STREQUAL "main" AND NOT name STREQUAL "operator")
      list(APPEND names ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# venso_unity_batches(<target> <batch size> <sources>...): compiles the
# target's listed sources in batches of at most <batch size> files that share
# no file-scope name.
function(venso_unity_batches target size)
  set(batches 0)
  foreach(source IN LISTS ARGN)
    venso_file_scope_names(${source} names)
    set(chosen -1)
    set(b 0)
    while(b LESS batches AND chosen EQUAL -1)
      list(LENGTH batch_${b}_files count)
      if(count LESS size)
        set(clash FALSE)
        foreach(name IN LISTS names)
          if(name IN_LIST batch_${b}_names)
            set(clash TRUE)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(chosen ${b})
        endif()
      endif()
      math(EXPR b "${b} + 1")
    endwhile()
    if(chosen EQUAL -1)
      set(chosen ${batches})
      math(EXPR batches "${batches} + 1")
      set(batch_${chosen}_files)
      set(batch_${chosen}_names)
    endif()
    list(APPEND batch_${chosen}_files ${source})
    list(APPEND batch_${chosen}_names ${names})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP ${target}_${chosen})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# venso_unity_libraries(<batch size> <folder>...): the libraries of the
# folders (and of their sub-folders) compiled in batches as the test files
# are. A source stays on its own when it has compile options of its own, a
# file-scope "using namespace" (which would reach the files after it in its
# batch), or a name in VENSO_UNITY_LIBRARY_EXCLUDED: the tuned kernels keep
# the translation units they were measured in.
function(venso_unity_libraries size)
  foreach(dir IN LISTS ARGN)
    venso_unity_library_dir(${size} ${dir})
  endforeach()
endfunction()

function(venso_unity_library_dir size dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR NOT target MATCHES "^venso_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(batched)
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE ${source})
        set(source ${dir}/${source})
      endif()
      get_filename_component(file ${source} NAME)
      get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      set(excluded FALSE)
      foreach(pattern IN LISTS VENSO_UNITY_LIBRARY_EXCLUDED)
        if(file MATCHES "^${pattern}$")
          set(excluded TRUE)
        endif()
      endforeach()
      if(NOT excluded AND options)
        set(excluded TRUE)
      endif()
      if(NOT excluded AND source MATCHES "\\.cpp$")
        file(STRINGS ${source} opens REGEX "^using namespace ")
        if(opens)
          set(excluded TRUE)
        endif()
      endif()
      if(NOT excluded AND source MATCHES "\\.cpp$")
        list(APPEND batched ${source})
      endif()
    endforeach()
    if(batched)
      venso_unity_batches(${target} ${size} ${batched})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    venso_unity_library_dir(${size} ${sub})
  endforeach()
endfunction()

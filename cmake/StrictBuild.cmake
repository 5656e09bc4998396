# infotest_strict: the warnings, Qt's strict rules and the hardening every
# target of the project is built with. Each library, program, test and
# benchmark links it PRIVATE; a check at the end of the configuration names
# any target that does not.
#
# The Qt macros keep the code honest about text: no implicit conversion
# between char* and QString (every literal says its encoding), no narrowing
# in signal-slot connections, and no lower-case keywords (Q_SLOTS, Q_EMIT)
# that clash with other libraries' identifiers.
option(INFOTEST_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)

add_library(infotest_strict INTERFACE)
target_compile_options(infotest_strict INTERFACE
    -Wall -Wextra -Wshadow
    $<$<BOOL:${INFOTEST_WERROR}>:-Werror>)
target_compile_definitions(infotest_strict INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)

# The hardening Debian builds its own programs with: checked string and
# memory functions (they need the optimiser), a stack guard, and a global
# offset table that is read-only once the program has started.
target_compile_options(infotest_strict INTERFACE
    -fstack-protector-strong
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
target_link_options(infotest_strict INTERFACE "LINKER:-z,relro" "LINKER:-z,now")

# infotest_project_targets(<out> [<dir>]): the targets defined in <dir> (the
# whole project by default) and below, once every folder has been read.
function(infotest_project_targets out)
    set(dir "${PROJECT_SOURCE_DIR}")
    if(ARGC GREATER 1)
        set(dir "${ARGV1}")
    endif()
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        infotest_project_targets(more "${sub}")
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every executable and library of the project links infotest_strict. Qt's own
# generated helper targets (resource objects, autogen) are not ours and are
# left out. A missing link is an error where warnings are (CI).
function(infotest_check_strict)
    infotest_project_targets(targets)
    set(missing)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
            continue()
        endif()
        get_target_property(libs ${t} LINK_LIBRARIES)
        if(NOT "infotest_strict" IN_LIST libs)
            list(APPEND missing ${t})
        endif()
    endforeach()
    if(missing)
        if(INFOTEST_WERROR)
            set(mode FATAL_ERROR)
        else()
            set(mode WARNING)
        endif()
        list(JOIN missing ", " missing)
        message(${mode} "These targets do not link infotest_strict: ${missing}")
    endif()
endfunction()

# Run once every folder of the project has been read.
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL infotest_check_strict)

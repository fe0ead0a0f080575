# The layers' table of CONTRIBUTING.md, checked when the project is configured: a target that links,
# directly or through another of ours, what its layer may not use stops the configuration with the
# chain that leads there.

# Every library `target` links, with the chain of our targets that leads to each, into `out`.
function(quellbrook_linked_libraries target chain out)
    set(found "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libraries ${target} ${property})
        if(NOT libraries)
            continue()
        endif()
        foreach(library IN LISTS libraries)
            # A private dependency of a static library shows as $<LINK_ONLY:name>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
            if(library MATCHES "^\\$<" OR "${library}" IN_LIST chain)
                continue()
            endif()
            list(APPEND found "${library}|${chain} -> ${library}")
            if(TARGET ${library})
                get_target_property(imported ${library} IMPORTED)
                if(NOT imported)
                    quellbrook_linked_libraries(${library} "${chain} -> ${library}" deeper)
                    list(APPEND found ${deeper})
                endif()
            endif()
        endforeach()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Stops the configuration where `target` links any library whose name matches one of the regular
# expressions after it.
function(quellbrook_forbid_links target)
    quellbrook_linked_libraries(${target} ${target} linked)
    foreach(entry IN LISTS linked)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 library)
        list(GET parts 1 path)
        foreach(pattern IN LISTS ARGN)
            if(library MATCHES "${pattern}")
                message(FATAL_ERROR "The layer of ${target} may not link ${library}: ${path}")
            endif()
        endforeach()
    endforeach()
endfunction()

set(quellbrook_any_qt "^Qt6::")
foreach(plain memory output logic_rules logic app_command quellbrook-statistics)
    quellbrook_forbid_links(${plain} ${quellbrook_any_qt})
endforeach()
# The chart draws labelled points: it may add figures, write numbers and know days (logic_rules),
# never read a statistics file or word a summary (logic), write a file (output) or show a window.
quellbrook_forbid_links(chart "^logic$" "^output$" "^batch$" "^window$" "^chart_widget$" "^Qt6::Widgets$")
quellbrook_forbid_links(chart_widget "^logic$" "^output$" "^batch$" "^window$")
# The picture of a statistics file without a window.
quellbrook_forbid_links(batch "^chart_widget$" "^window$" "^Qt6::Widgets$")

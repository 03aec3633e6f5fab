# Each library shows the targets that link it its own headers only: the
# headers named in its sources are linked into a folder of the build named
# after the library, under their source folder's name, so that
# #include "records/drawing.h" resolves for a target that links kelvo_records
# and fails to compile for one that does not.
function(kelvo_expose_headers target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${source_dir})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.h$")
            get_filename_component(name ${source} NAME)
            file(CREATE_LINK ${source_dir}/${source} ${root}/${folder}/${name} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()

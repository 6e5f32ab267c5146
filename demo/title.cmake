# The title screen of the demo game: its menu layout, pictures, sounds and logo movie.
velmora_demo_table(system4.lib system/system4.csv)
# Each tool run writes all its files at once; the one file named stands for them.
velmora_demo_file(gra TITLE_BG.bmp COMMAND velmora-demo-title pictures ${VELMORA_DEMO_SRC}/gra
    DEPENDS velmora-demo-title)
velmora_demo_file(snd insomnia.ogg COMMAND velmora-demo-title sounds ${VELMORA_DEMO_SRC}/snd
    DEPENDS velmora-demo-title)
# The logo movie in its MPEG disguise, which the title plays first.
set(demo_logo_movie ${VELMORA_DEMO_DIR}/movie/varko_m.bmp)
add_custom_command(
    OUTPUT ${demo_logo_movie}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_DEMO_DIR}/movie
    COMMAND velmora-demo-movie ${VELMORA_DEMO_SRC}/gra/鍵.bmp ${demo_logo_movie}
    DEPENDS velmora-demo-movie ${VELMORA_DEMO_SRC}/gra/鍵.bmp
    COMMENT "demo: movie/varko_m.bmp"
    VERBATIM)
set_property(GLOBAL APPEND PROPERTY VELMORA_DEMO_FOLDER_FILES ${demo_logo_movie})

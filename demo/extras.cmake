# The extras screens: the CG gallery, the scene replay, the music mode and the treasure
# collection. Their layout tables, their lists (a list's cells of the first page come before its
# first "【" line), the replay and bonus scripts, the pictures drawn by velmora-demo-extras, and
# the music mode's movie, which it plays as a plain ".mpg" from the movie folder.

velmora_demo_table(system6-1.lib system/system6-1.csv)
velmora_demo_table(system6-2.lib system/system6-2.csv)
velmora_demo_table(system6-3.lib system/system6-3.csv)
velmora_demo_table(system6-4.lib system/system6-4.csv)
velmora_demo_text(dat CGリストグループ1.csv tables/cg_list.csv)
velmora_demo_text(dat 回想リストグループ1.csv tables/replay_list.csv)
velmora_demo_text(dat サウンドリスト.csv tables/sound_list.csv)
velmora_demo_text(msg memory_forest.txt scripts/memory_forest.txt)
velmora_demo_text(msg memory_town.txt scripts/memory_town.txt)
velmora_demo_text(msg memory_chapter.txt scripts/memory_chapter.txt)
velmora_demo_text(msg sp1.txt scripts/sp1.txt)
velmora_demo_text(msg sp2.txt scripts/sp2.txt)
# The tool writes every picture of the extras at once; the one named stands for them all.
velmora_demo_file(gra GALLERY_BG.bmp COMMAND velmora-demo-extras ${VELMORA_DEMO_SRC}/gra
    DEPENDS velmora-demo-extras)

set(demo_music_movie ${VELMORA_DEMO_DIR}/movie/music.mpg)
add_custom_command(
    OUTPUT ${demo_music_movie}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_DEMO_DIR}/movie
    COMMAND velmora-demo-movie --plain ${demo_music_movie}
    DEPENDS velmora-demo-movie
    COMMENT "demo: movie/music.mpg"
    VERBATIM)
set_property(GLOBAL APPEND PROPERTY VELMORA_DEMO_FOLDER_FILES ${demo_music_movie})

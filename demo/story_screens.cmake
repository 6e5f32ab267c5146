# The flow chart, affection and tarot screens: their pictures and the flow chart's layout table,
# drawn and laid out together by velmora-demo-story-screens (the one picture named stands for
# them all), and the chapter whose tarot reading unlocks the later pages of the chart.
velmora_demo_file(gra Flow_icon.bmp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_DEMO_SRC}/tables
    COMMAND velmora-demo-story-screens ${VELMORA_DEMO_SRC}/gra ${VELMORA_DEMO_SRC}/tables/system7-1.txt
    DEPENDS velmora-demo-story-screens)
velmora_demo_file(system system7-1.lib
    COMMAND velmora-arc scramble --key ${VELMORA_kTableKey} ${VELMORA_DEMO_SRC}/tables/system7-1.txt @OUT@
    DEPENDS ${VELMORA_DEMO_SRC}/gra/Flow_icon.bmp)
velmora_demo_text(msg fortune.txt scripts/fortune.txt)

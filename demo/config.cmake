# The settings screen: its background, chip sheet and message-window preview, and the layout table
# "system3-1.lib" of its buttons, written by the same tool so that the places and the looks agree.
velmora_demo_file(gra SETTINGS_chip.bmp COMMAND velmora-demo-config ${VELMORA_DEMO_SRC}/gra
    DEPENDS velmora-demo-config)
set(config_layout ${VELMORA_DEMO_SRC}/tables/system3-1.csv)
velmora_demo_file(system system3-1.lib
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMORA_DEMO_SRC}/tables
    COMMAND velmora-demo-config --layout ${config_layout}
    COMMAND velmora-arc text2sjis ${config_layout} ${config_layout}.sjis
    COMMAND velmora-arc scramble --key ${VELMORA_kTableKey} ${config_layout}.sjis @OUT@
    DEPENDS velmora-demo-config)

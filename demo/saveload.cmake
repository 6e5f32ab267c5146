# The save and load screen: its backgrounds and chip sheets, its button and slot-frame tables,
# and the scene that the save test plays.
velmora_demo_file(gra save_BG.bmp COMMAND velmora-demo-saveload ${VELMORA_DEMO_SRC}/gra
    DEPENDS velmora-demo-saveload)
velmora_demo_table(system5-1.lib system/system5-1.csv)
velmora_demo_table(system5-2.lib system/system5-2.csv)
velmora_demo_text(msg saveload.txt scripts/saveload.txt)

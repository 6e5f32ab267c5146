# The backlog screen of the demo game: its background and button sheet, drawn by
# velmora-demo-backlog, and a script of voiced lines to look back on and hear again.
velmora_demo_file(gra Backlog_BG.BMP COMMAND velmora-demo-backlog ${VELMORA_DEMO_SRC}/gra
    DEPENDS velmora-demo-backlog)
velmora_demo_text(msg backlog.txt scripts/backlog.txt)

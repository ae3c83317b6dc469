# Warnings are errors everywhere in our own code.
function(kavex_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  target_compile_definitions(${target} PRIVATE QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH)
endfunction()

if(KAVEX_SANITIZE)
  # GCC's flow analysis reports "maybe uninitialized" values that the sanitizers' own
  # instrumentation invents; the plain build keeps that warning as an error.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()

# Most of a translation unit's time goes to parsing the toolkit's headers; a target with many
# units parses them once into a precompiled header. Each target makes its own with its own
# flags, so the compiler never takes one built for other settings (it refuses one that does
# not match, and warnings are errors). Off in the fuzz build, so that some build still
# compiles every file with only the includes it names.
option(KAVEX_PRECOMPILE_HEADERS "Precompile the toolkit's headers in the larger targets" ON)
# kavex_precompile_toolkit_headers(<target> CORE|GUI|WIDGETS): the modules it builds on.
function(kavex_precompile_toolkit_headers target modules)
  if(NOT KAVEX_PRECOMPILE_HEADERS OR KAVEX_FUZZ)
    return()
  endif()
  set(headers <QObject> <QString> <QStringList> <QList> <QHash> <QPointer> <QVariant>
    <QJsonObject> <QJsonArray> <QJsonDocument> <QTimer> <QDateTime> <QUrl>
    <memory> <functional> <optional> <vector> <algorithm>)
  if(modules STREQUAL "GUI" OR modules STREQUAL "WIDGETS")
    list(APPEND headers <QPainter> <QImage> <QFont> <QColor> <QGuiApplication>)
  endif()
  if(modules STREQUAL "WIDGETS")
    list(APPEND headers <QWidget> <QApplication> <QVBoxLayout> <QHBoxLayout> <QAbstractButton>
      <QLabel> <QKeyEvent> <QMouseEvent> <QScrollBar>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Proves that check_no_qt.cmake bites: builds small trees in WORK_DIR, each with one planted file, and
# runs the check on each. A Qt include in a core file of a known folder, of a folder made up here, or of
# a core file beside a qt/ folder must fail the check; the same include in ui/, in a qt/ folder or in a
# window test must pass, and so must a core file whose include only looks like Qt.
#   cmake -DCHECK=<check_no_qt.cmake> -DWORK_DIR=<scratch folder> -P check_catches_qt_include.cmake
set(cases
  # planted file | its content | expected result of the check
  "model/query_file.h|#include <QString>|fail"
  "runner/runner_batch.cpp|  #  include \"QtCore/qglobal.h\"|fail"
  "scheduler_made_by_test/deep/inner/timer.cpp|#include <QTimer>|fail"
  "new_subsystem/plan.hpp|#include <QtWidgets/QLabel>|fail"
  "runner/qt_helpers.cpp|#include <QWidget>|fail"
  "tests/runner/run_test.cpp|#include <QSignalSpy>|fail"
  "ui/text.cpp|#include <QString>|pass"
  "runner/qt/form1_window.cpp|#include <QWidget>|pass"
  "made_here/qt/deeper/view.cpp|#include <QAbstractItemModel>|pass"
  "tests/ui/window_checks.cpp|#include <QTest>|pass"
  "model/quota.cpp|#include \"model/quota.h\"|pass"
  "build/moc_x.cpp|#include <QObject>|pass")
set(failures "")
set(n 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 path)
  list(GET fields 1 content)
  list(GET fields 2 expected)
  math(EXPR n "${n} + 1")
  set(tree ${WORK_DIR}/case${n})
  file(REMOVE_RECURSE ${tree})
  # Every tree also holds a clean core file, as a real tree does.
  file(WRITE ${tree}/platform/clock.h "#include <string>\nint f();\n")
  file(WRITE ${tree}/${path} "// planted\n${content}\nint g();\n")
  if(path MATCHES "^build/")
    file(WRITE ${tree}/build/CMakeCache.txt "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(result EQUAL 0)
    set(got pass)
  else()
    set(got fail)
    if(NOT errors MATCHES "${path}")
      list(APPEND failures "${path}: the check failed without naming the file: ${errors}")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND failures "${path} (${content}): check gave ${got}, expected ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "The layering check is wrong:\n${text}")
endif()
message(STATUS "The layering check gave the expected result on ${n} planted trees")

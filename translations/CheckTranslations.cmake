# Runs lupdate over the sources into a copy of zav_en.ts, so a text added to
# the code but not yet to the file counts too, and lets zav_ts check name
# every text without a translation (or with placeholders that differ).
string(REPLACE "|" ";" OPTIONS "${OPTIONS}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY_FILE ${TS_FILE} ${WORK_DIR}/zav_en.ts)
execute_process(COMMAND ${LUPDATE} ${OPTIONS} -silent ${SOURCE_DIR} -ts ${WORK_DIR}/zav_en.ts
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed")
endif()
execute_process(COMMAND ${ZAV_TS} check ${WORK_DIR}/zav_en.ts RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "zav_en.ts is not complete: run the target update_translations and translate the texts named above")
endif()

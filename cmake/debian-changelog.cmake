# Writes the Debian changelog of tavrin-cli for this version, and its compressed copy without a
# name or time in it, which Debian's policy asks every package to carry.
function(tavrin_debian_changelog output)
  file(WRITE "${output}"
"tavrin-cli (${PROJECT_VERSION}) unstable; urgency=medium

  * The terminal clock of Tavrin: the face of an event from a Tavrin settings
    file, once, every second in place, or as a status-bar line or JSON object.

 -- ${TAVRIN_MAINTAINER}  Sun, 03 Jan 2027 00:00:00 +0000
")
  execute_process(COMMAND gzip -9nc "${output}" OUTPUT_FILE "${output}.gz" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot compress ${output}: ${status}")
  endif()
endfunction()

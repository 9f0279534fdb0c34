# One smoke run of a fuzz target: a fresh scratch corpus, the seeds, a fixed number of runs.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/new ${SCRATCH}/findings)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=8192 -rss_limit_mb=2048 -timeout=30
          -artifact_prefix=${SCRATCH}/findings/ -print_final_stats=1 ${SCRATCH}/new ${SEEDS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${status}); the input is in ${SCRATCH}/findings")
endif()

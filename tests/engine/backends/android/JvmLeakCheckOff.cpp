// The JVM tests' processes run a JVM, which LeakSanitizer cannot stop to scan (it dies trying
// in the JVM's signal handling), so leak checking is off in them; address checks stay on.
extern "C" int __lsan_is_turned_off() { return 1; }

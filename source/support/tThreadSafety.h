// The lock rules of shared fields, written at the fields and checked by clang's thread-safety
// analysis (the clang-tsa build). Other compilers see nothing.
//
//   TOVALU_GUARDED_BY(lock)        a field read and written only while lock is held
//   TOVALU_REQUIRES(lock)          a function its callers call with lock held
//   TOVALU_EXCLUDES(lock)          a function that takes lock itself (callers must not hold it)
//   TOVALU_ACQUIRE(...)/RELEASE    a function that takes or gives back a lock (or, without an
//                                  argument, the object's own)
//   TOVALU_TRY_ACQUIRE(true, ...)  a function that takes it when it returns true
//   TOVALU_CAPABILITY("name")      a class that is a lock
//   TOVALU_SCOPED_CAPABILITY       a class whose objects hold a lock from construction to destruction
//   TOVALU_NO_THREAD_SAFETY_ANALYSIS  a function the analysis cannot follow (say why at it)
//
// A field shared without a lock by design (an atomic, a field of the epoch scheme, a field with
// a single writer) carries its rule in a comment instead.
#pragma once

#if defined(__clang__)
#  define TOVALU_THREAD_ANNOTATION(x) __attribute__((x))
#else
#  define TOVALU_THREAD_ANNOTATION(x)
#endif

#define TOVALU_CAPABILITY(name) TOVALU_THREAD_ANNOTATION(capability(name))
#define TOVALU_SCOPED_CAPABILITY TOVALU_THREAD_ANNOTATION(scoped_lockable)
#define TOVALU_GUARDED_BY(lock) TOVALU_THREAD_ANNOTATION(guarded_by(lock))
#define TOVALU_REQUIRES(...) TOVALU_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define TOVALU_EXCLUDES(...) TOVALU_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define TOVALU_ACQUIRE(...) TOVALU_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define TOVALU_RELEASE(...) TOVALU_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TOVALU_TRY_ACQUIRE(...) TOVALU_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define TOVALU_NO_THREAD_SAFETY_ANALYSIS TOVALU_THREAD_ANNOTATION(no_thread_safety_analysis)

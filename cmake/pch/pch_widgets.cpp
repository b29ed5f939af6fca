// Compiles the precompiled header shared through REUSE_FROM.

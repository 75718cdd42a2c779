import time, sys, spark_layer, psutil, os
extra = [tuple(a.split("=",1)) for a in sys.argv[1:]]
spark_layer.SETTINGS = spark_layer.SETTINGS + tuple(extra)
t=time.time(); s=spark_layer.session(); s.range(10).count()
def cpu():
    p=psutil.Process(); tot=sum(p.cpu_times()[:2])
    for c in p.children(recursive=True): tot+=sum(c.cpu_times()[:2])
    return tot
c0=cpu()
t=time.time()
for i in range(10): s.range(1000).selectExpr("id % 3 as k").groupBy("k").count().join(s.range(5).selectExpr("id as k"), "k").collect()
print(extra, "start", c0, "10 joins", round(time.time()-t,1), round(cpu()-c0,1))
